// The entry point on Windows: the arguments come as UTF-16, whatever the
// code page, and go on as UTF-8.
#include "cli/terminal.h"
#include "platform/win32/text.h"

#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(tarnlok::win32::Narrow(std::wstring(argv[i])));
    std::vector<char*> pointers;
    for (auto& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return tarnlok::cli::Main(argc, pointers.data());
}
