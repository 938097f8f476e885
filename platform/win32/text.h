// Text between the program's UTF-8 and the UTF-16 of Windows. Names that
// Windows holds need not be valid UTF-16 (a lone surrogate is allowed in
// them); such a unit goes to UTF-8 in the form UTF-8 would give its code
// point, and back again, so that every name survives the round trip.
#pragma once

#include <cstddef>
#include <string>

namespace tarnlok::win32 {

// UTF-8 to UTF-16; bytes that are not UTF-8 become U+FFFD.
std::wstring Wide(const std::string& text);
// UTF-16 to UTF-8.
std::string Narrow(const wchar_t* text, size_t size);
std::string Narrow(const std::wstring& text);

// The system's text for a Win32 error number, without a full stop or line
// end of its own ("The system cannot find the file specified").
std::string ErrorText(unsigned long error);

}  // namespace tarnlok::win32
