#include "lorvik/ChatProject.h"
#include "LorvikTestSupport.h"

#include <gtest/gtest.h>

using namespace Lorvik;
using Severity = CEnumerations::SessionErrorSeverity;

namespace {

// A project with clients 5 and 9 and an open session.
CSmartPtr<CChatProject> ProjectWithClients()
{
  CSmartPtr<CChatProject> project = CChatProject::CreateInstance(L"ChatProject");
  EXPECT_TRUE(project->InitProject(L"p.qj3", L"C:\\p.qj3"));
  EXPECT_TRUE(project->AddClient(ClientDetails{L"five", 5, L"10.0.0.5"}));
  EXPECT_TRUE(project->AddClient(ClientDetails{L"nine", 9, L""}));
  return project;
}

} // namespace

TEST(ChatProject, MissingClientsAreRecordedWithTheirIdsAndTheText)
{
  lorvik_test::SteppingClock clock(2024, 3, 15, 14, 25, 7);
  CSmartPtr<CChatProject> project = ProjectWithClients();
  struct Case {
    int from, to;
    const wchar_t* text;
  };
  const Case cases[] = {
      {12, 9, L"Missing client for chat: ClientFrom: 12 Chat: \"hi\""},
      {5, 13, L"Missing client for chat: ClientTo: 13 Chat: \"hi\""},
      {1, 2, L"Missing client for chat: ClientFrom: 1 ClientTo: 2 Chat: \"hi\""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(project->LogChat(c.from, c.to, L"hi", CurrentUTCDateTime()));
    CSmartPtr<CSessionError> error = project->GetError()->Item(project->GetError()->GetCount() - 1);
    EXPECT_EQ(error->GetError(), c.text);
    EXPECT_EQ(error->GetSeverity(), Severity::severityDebug);
    EXPECT_EQ(error->GetType(), CEnumerations::SessionErrorType::InternalError);
  }
  EXPECT_FALSE(project->LogFileTransfer(5, 77, L"C:\\f.qj3", L"m"));
  EXPECT_EQ(project->GetError()->Item(3)->GetError(), L"Missing client for chat: ClientTo: 77 Chat: \"C:\\f.qj3\"");

  // Both known but no open session: the text names neither.
  ASSERT_TRUE(project->LogChat(5, 9, L"kept", CurrentUTCDateTime()));
  EXPECT_FALSE(project->CloseProject());
  EXPECT_FALSE(project->LogChat(5, 9, L"late", CurrentUTCDateTime()));
  EXPECT_EQ(project->GetError()->Item(4)->GetError(), L"Missing client for chat: Chat: \"late\"");
  EXPECT_FALSE(project->AddOtherError(L"x", Severity::severityError));
  EXPECT_FALSE(project->LogOpenVeskConnection());
}

TEST(ChatProject, ClientsAreAddedOnceAndUpdatedById)
{
  CSmartPtr<CChatProject> project = ProjectWithClients();
  EXPECT_FALSE(project->AddClient(ClientDetails{L"again", 5, L""}));
  EXPECT_TRUE(project->AddClient(ClientDetails{L"zero", 0, L""}));
  EXPECT_EQ(project->GetClient()->GetCount(), 2);
  EXPECT_TRUE(project->UpdateClient(ClientDetails{L"FIVE", 5, L"10.0.0.50"}));
  EXPECT_EQ(project->FindClient(5)->GetName(), L"FIVE");
  EXPECT_EQ(project->FindClient(5)->GetIP(), L"10.0.0.50");
  EXPECT_FALSE(project->UpdateClient(ClientDetails{L"x", 6, L""}));
  EXPECT_FALSE(project->FindClient(6));
  EXPECT_EQ(project->FindClient(9)->GetIP(), L"") << "the IP is present even when empty";
}

TEST(ChatProject, QueriesSpanSessionsNewestFirst)
{
  lorvik_test::SteppingClock clock(2024, 3, 15, 14, 25, 7);
  CSmartPtr<CChatProject> project = ProjectWithClients();
  ASSERT_TRUE(project->LogChat(5, 9, L"one", CurrentUTCDateTime()));
  ASSERT_TRUE(project->LogFileTransfer(9, 5, L"C:\\a.qj3", L"two"));
  ASSERT_TRUE(project->LogChat(9, 5, L"three", CurrentUTCDateTime()));
  ASSERT_TRUE(project->CloseSession());
  EXPECT_FALSE(project->CloseSession());
  ASSERT_TRUE(project->InitProject(L"p.qj3", L"C:\\p.qj3"));
  EXPECT_EQ(project->GetCurrentSession()->GetProjectName(), L"p.qj3");
  ASSERT_TRUE(project->LogChat(5, 9, L"four", CurrentUTCDateTime()));

  auto messages = [](const CChatProject::Entries& entries) {
    std::wstring all;
    for (const auto& e : entries)
      all += e->GetMessageW() + L";";
    return all;
  };
  EXPECT_EQ(messages(project->GetChatBetween(5, 9, true)), L"four;");
  EXPECT_EQ(messages(project->GetChatBetween(9, 5, false)), L"four;three;two;one;");
  EXPECT_EQ(messages(project->GetChatForClient(5, false)), L"one;two;three;");
  EXPECT_EQ(messages(project->GetChatForClient(5, true)), L"four;");
  EXPECT_TRUE(project->GetChatBetween(5, 42, false).empty());
  EXPECT_EQ(project->FindMostRecentChatBetween(5, 9)->GetMessageW(), L"four");
  CSmartPtr<CChatEntry> transfer = project->FindMostRecentFileTransferBetween(5, 9);
  ASSERT_TRUE(transfer);
  EXPECT_EQ(transfer->GetAttachment()->GetAttachment(), L"C:\\a.qj3");
  EXPECT_TRUE(transfer->IsOpenFileTransfer()) << "a copy reports the live transfer";
}

TEST(ChatEntries, FileTransferStagesAndCopies)
{
  lorvik_test::SteppingClock clock(2024, 3, 15, 14, 25, 7);
  CSmartPtr<CChatClient> five = CChatClient::CreateChatClient(ClientDetails{L"five", 5, L""});
  CSmartPtr<CChatClient> nine = CChatClient::CreateChatClient(ClientDetails{L"nine", 9, L""});
  EXPECT_FALSE(CChatClient::CreateChatClient(ClientDetails{L"none", 0, L""}));

  CSmartPtr<CChatEntry> text = CChatEntry::CreateChatEntry(five, nine, L"hello");
  EXPECT_FALSE(text->IsFileTransfer());
  EXPECT_FALSE(text->SetFileTransferToClientStart());
  EXPECT_FALSE(text->SetFileTransferToClientComplete());
  EXPECT_FALSE(text->SetFileTransferToServerComplete());
  EXPECT_TRUE(text->IsChatWith(five));
  EXPECT_TRUE(text->IsChatBetween(nine, five));
  EXPECT_FALSE(text->IsChatBetween(five, five));

  CSmartPtr<CChatEntry> file = CChatEntry::CreateChatEntry(five, nine, L"C:\\x.qj3", L"msg");
  CSmartPtr<CChatEntry> copy = file->Clone();
  EXPECT_TRUE(*file->GetTime() == *file->GetAttachment()->GetToServerStartTime());
  EXPECT_NE(file->GetTime(), file->GetAttachment()->GetToServerStartTime());
  EXPECT_TRUE(file->SetFileTransferToServerComplete());
  EXPECT_TRUE(file->SetFileTransferToClientStart());
  EXPECT_TRUE(copy->IsOpenFileTransfer());
  EXPECT_TRUE(file->SetFileTransferToClientComplete());
  EXPECT_FALSE(copy->IsOpenFileTransfer());
  const CDateTime first = file->GetAttachment()->GetToClientEndTime()->GetTime();
  EXPECT_TRUE(file->SetFileTransferToClientComplete());
  EXPECT_TRUE(file->GetAttachment()->GetToClientEndTime()->GetTime() > first);

  nine->SetCurrentFileTransfer(file);
  EXPECT_FALSE(nine->HasOpenFileTransfer());

  // Written and read back, a transfer is still a transfer.
  CSmartPtr<CChatEntry> back = CChatEntry::CreateInstance(L"ChatEntry");
  back->FromXml(file->ToXml().c_str());
  EXPECT_TRUE(back->IsFileTransfer());
  EXPECT_EQ(back->GetAttachment()->GetAttachment(), L"C:\\x.qj3");
  EXPECT_FALSE(back->IsOpenFileTransfer());
}
