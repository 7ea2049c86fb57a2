/*
 * Encrypts texts under a per-user key kept in a file, and decrypts them again. Protect fetches the
 * key, seals the UTF-8 text with AES-256-GCM and returns Base64; Unprotect checks the form first
 * and only then fetches the key and verifies the tag. The purpose is authenticated but not stored,
 * so both calls must pass the same one. The key is read anew for each non-empty text and created
 * when first needed; texts sealed under a lost key cannot be opened.
 */
#include "pemrin/UserDataProtection.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Shell.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These sizes and the mark fix the stored layout, so changing one makes texts that are already
// stored unreadable.
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
const std::string kMark = "VMP1";

using Key = std::array<unsigned char, kKeySize>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Replacing byte by byte works on UTF-8, where a backslash byte never occurs inside a longer
// character.
std::string LinuxPath(const CString& path)
{
  std::string text = platform::ToUtf8(path);
  for (char& ch : text)
    if (ch == '\\')
      ch = '/';
  return text;
}

// Reads the key when the file is the user's own, private and of the right size.
bool ReadKey(const std::string& path, Key& key)
{
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. The checks
  // below use the descriptor, so they describe the very file that is read.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat info {};
  // The mask 077 picks the group and other permissions: mode 0600 gives 0 and passes, 0640 gives
  // 040 and is refused. The read comes last, so it runs only after every check has passed.
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            (info.st_mode & 077) == 0 && info.st_size == static_cast<off_t>(kKeySize) &&
            read(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize);
  close(fd);
  return ok;
}

// Creates the key file as one step, readable by its owner only; of two processes starting at
// once, the first one's key stays and the other reads it, so both agree and nobody reads a
// half-written file.
bool CreateKey(const std::string& path, Key& key)
{
  if (RAND_bytes(key.data(), static_cast<int>(kKeySize)) != 1)
    return false;
  platform::AtomicFile file;
  if (!file.Open(path, 0600))
    return ReadKey(path, key);
  const bool created = file.Write(key.data(), kKeySize) && file.CommitIfAbsent();
  // When the commit fails, ReadKey overwrites the key generated above, so the caller never gets a
  // key that is not on disk.
  return created || ReadKey(path, key);
}

// Reading comes first so that an existing key is kept; a new one is generated only when the read
// fails.
bool UserKey(Key& key)
{
  CString file = CUserDataProtection::KeyFilePath();
  if (file.IsEmpty())
    return false;
  std::string path = LinuxPath(file);
  return ReadKey(path, key) || CreateKey(path, key);
}

std::string Base64Encode(const std::string& bytes)
{
  // Four characters for each started group of three bytes, plus one for the terminating zero that
  // EVP_EncodeBlock writes: 33 bytes need 4 * 11 + 1 = 45. The returned count leaves out the zero,
  // so the text ends up 44 long.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool Base64Decode(const std::string& text, std::string& bytes)
{
  if (text.empty() || text.size() % 4 != 0)
    return false;
  // EVP_DecodeBlock tolerates surrounding white space, so each character is checked here first.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool alpha =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    // Padding may stand only in the last two places, and in the last but one only if another
    // follows: "QQ==" passes, "QQ=A" does not.
    bool pad = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
    if (!alpha && !pad)
      return false;
  }
  bytes.assign(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0)
    return false;
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" returns 3, and taking off 2 leaves the
  // one real byte.
  std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
  bytes.resize(static_cast<std::size_t>(n) - padding);
  return true;
}

bool Seal(const Key& key, const std::string& plain, const std::string& aad, std::string& sealed)
{
  // GCM must not repeat a nonce under one key, so each call draws a new one; sealing the same text
  // twice gives different results.
  std::array<unsigned char, kNonceSize> nonce{};
  if (RAND_bytes(nonce.data(), static_cast<int>(kNonceSize)) != 1)
    return false;
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::string cipher(plain.size(), '\0');
  std::array<unsigned char, kTagSize> tag{};
  int n = 0, tail = 0;
  // The order matters: the purpose goes in first with a null output, then the text, and the tag
  // exists only after the final step. GCM does not pad, so the cipher text is as long as the plain
  // text.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(aad.data()),
                              static_cast<int>(aad.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &n,
                              reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + n, &tail) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
  if (!ok)
    return false;
  // The layout is mark, nonce, cipher text, tag; Open finds the parts by these fixed sizes.
  sealed = kMark + std::string(nonce.begin(), nonce.end()) + cipher + std::string(tag.begin(), tag.end());
  return true;
}

// The caller must ensure at least 4 + 12 + 16 = 32 bytes, or the unsigned subtraction below wraps
// around. A sealed text of 33 bytes has a body of 1.
bool Open(const Key& key, const std::string& sealed, const std::string& aad, std::string& plain)
{
  std::size_t body = sealed.size() - kMark.size() - kNonceSize - kTagSize;
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data() + kMark.size());
  const auto* cipher = nonce + kNonceSize;
  std::string tag = sealed.substr(sealed.size() - kTagSize);
  plain.assign(body, '\0');
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int n = 0, tail = 0;
  // The plain text is written before the tag is verified by the final call, so it must not be used
  // when this returns false.
  return ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
         EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(aad.data()),
                           static_cast<int>(aad.size())) == 1 &&
         EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &n, cipher,
                           static_cast<int>(body)) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + n, &tail) == 1;
}

} // namespace

CString CUserDataProtection::UserFolder()
{
  wchar_t base[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, base)))
    return CString();
  CString folder = CString(base) + L"/Halvex/Velmora";
  int result = SHCreateDirectoryExW(nullptr, folder, nullptr);
  // A folder that already exists is reported through an error code, which counts as success here.
  if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS && result != ERROR_FILE_EXISTS)
    return CString();
  return folder;
}

// Asking for the path also creates the folder if needed; an empty result means there is no usable
// folder.
CString CUserDataProtection::KeyFilePath()
{
  CString folder = UserFolder();
  return folder.IsEmpty() ? CString() : folder + L"/user.key";
}

// An empty secret becomes an empty text without needing a key. On failure protectedText is left as
// it was.
bool CUserDataProtection::Protect(const CString& secret, const CString& purpose, CString& protectedText)
{
  if (secret.IsEmpty()) {
    protectedText.Empty();
    return true;
  }
  Key key{};
  std::string sealed;
  if (!UserKey(key) || !Seal(key, platform::ToUtf8(secret), platform::ToUtf8(purpose), sealed))
    return false;
  protectedText = CString(Base64Encode(sealed).c_str());
  return true;
}

// NotProtected means the text does not have the sealed form; Refused means the form fits but the
// key is unavailable or the tag does not match, as with another purpose, another key or altered
// bytes. In both cases secret keeps its old value.
CUserDataProtection::Result CUserDataProtection::Unprotect(const CString& protectedText,
                                                           const CString& purpose, CString& secret)
{
  if (protectedText.IsEmpty()) {
    secret.Empty();
    return Result::Ok;
  }
  std::string sealed;
  // The length test comes before the mark comparison and also meets the precondition of Open.
  if (!Base64Decode(platform::ToUtf8(protectedText), sealed) ||
      sealed.size() < kMark.size() + kNonceSize + kTagSize || sealed.compare(0, kMark.size(), kMark) != 0)
    return Result::NotProtected;
  Key key{};
  std::string plain;
  if (!UserKey(key) || !Open(key, sealed, platform::ToUtf8(purpose), plain))
    return Result::Refused;
  secret = platform::FromUtf8(plain);
  return Result::Ok;
}
