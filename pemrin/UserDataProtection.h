// Protection of secrets stored in the user's files (the supervisor password, the GSM PIN).
//
// A secret is encrypted with AES-256-GCM under a key that belongs to the current user: 32 random
// bytes in the file "user.key" of the per-user folder, created on first use and readable only by
// the user (mode 0600; a key file that others may read, or that is not the user's own, is not
// used). The stored text is Base64 of a format mark, a random nonce, the cipher text and the
// authentication tag. The purpose text (the element name) is authenticated with it, so a value
// moved to another element does not decrypt.
#pragma once

#include "platform/base/String.h"

class CUserDataProtection {
public:
  enum class Result {
    Ok,           // decrypted
    NotProtected, // the text is not in the protected form (e.g. a clear text of an older file)
    Refused,      // protected form that does not decrypt: altered, or another user's key
  };

  // Encrypts `secret`; an empty secret gives an empty text. False when no key is available.
  static bool Protect(const CString& secret, const CString& purpose, CString& protectedText);
  // Decrypts a text made by Protect; `secret` is set only for Ok. An empty text gives Ok with an
  // empty secret.
  static Result Unprotect(const CString& protectedText, const CString& purpose, CString& secret);

  // The per-user folder: the user's application-data folder followed by "Halvex\Velmora", created
  // when missing (empty when it cannot be made). The site-parameters file lives there too.
  static CString UserFolder();
  // The key file in the per-user folder.
  static CString KeyFilePath();
};
