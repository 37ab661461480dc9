// The registrar: applies or removes a registration script (the text a server program keeps
// for its application and for each class it serves) on the registry.
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {...} = s 'Foo Class'
//           {
//               LocalServer32 = s '%MODULE%'
//               val AppID = s '{...}'
//           }
//       }
//   }
//
// A root (HKCR or HKEY_CLASSES_ROOT, HKLM, HKCU, HKU and their long names) holds keys; a key
// is a name (a word or a '...' text; '' stands for one quote), optionally "= s 'text'" or
// "= d 'number'" for its default value, optionally a { } block of subkeys and of named
// values ("val Name = s 'text'"). Before the name: NoRemove (never removed), ForceRemove
// (replaced whole on registration, removed whole on removal), Delete (removed on
// registration). %NAME% in any name or text is replaced from the replacements; %% is one %.
//
// Registration creates every key and sets every value. Removal deletes every named value,
// and every key that is not NoRemove when no subkey is left in it (ForceRemove: whole).
#pragma once

#include "platform/win/WinTypes.h"

#include <map>
#include <string>
#include <string_view>

namespace qk::com {

using RegistrarReplacements = std::map<std::string, std::string, std::less<>>;

// S_OK; DISP_E_EXCEPTION for a script that cannot be read (then nothing was written); the
// registry's failure as HRESULT_FROM_WIN32. A key missing on removal is no failure.
HRESULT ApplyRegistrarScript(std::string_view script, bool registering, const RegistrarReplacements& replacements);

// The absolute path of the running program (what %MODULE% stands for).
std::string ModulePath();

}   // namespace qk::com
