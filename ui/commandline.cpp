#include "ui/commandline.h"

#include "platform/file.h"
#include "platform/qt/desktop.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tarnlok {

namespace {

const char* const kHelp =
    "Usage: tarnlok [OPTION]... [FILE]...\n"
    "Encrypts and decrypts files in place with a password, in a window.\n"
    "\n"
    "With files, the window opens at the password page for them: files that\n"
    "all carry the Tarnlok marker are decrypted, files without it encrypted;\n"
    "a mix follows the action chosen on the start page, which is Encrypt.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Put -- before file names that begin with a dash.\n"
    "Exit status: 0 once the window is closed, 1 when the program could not start,\n"
    "64 bad usage.\n";

int Usage(const std::string& message) {
    std::fprintf(stderr, "tarnlok: %s\nTry 'tarnlok --help' for more information.\n", message.c_str());
    return kExitUsage;
}

int Answer(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

}  // namespace

StartRequest ParseCommandLine(int argc, char** argv) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version(QStringList{"V", "version"});
    parser.addOption(help);
    parser.addOption(version);

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << FileNameText(argv[i]);
    StartRequest request;
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty()) {
            request.exitStatus = Usage(parser.errorText().toStdString());
        } else {
            const QString name = (unknown.front().size() == 1 ? "-" : "--") + unknown.front();
            request.exitStatus = Usage("Unknown option \"" + name.toStdString() +
                                       "\". Put -- before file names that begin with a dash.");
        }
        return request;
    }
    if (parser.isSet(help)) {
        request.exitStatus = Answer(kHelp);
        return request;
    }
    if (parser.isSet(version)) {
        request.exitStatus = Answer("tarnlok " TARNLOK_VERSION "\n");
        return request;
    }

    // The file names are taken from the arguments' own bytes, so that a name
    // that is not valid text still names its file. The options take no
    // values: everything after "--", and every other argument that is not an
    // option, is a file.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') continue;
        if (argument.empty()) {
            request.exitStatus = Usage("An empty file name was given.");
            return request;
        }
        // Only a relative name in a current folder that is gone (or cannot
        // be read) has no absolute path.
#ifdef _WIN32
        // The system makes every name absolute (the file layer's own way).
        request.files.push_back(AbsolutePath(argument));
        continue;
#endif
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(argument, error);
        if (error) {
            std::fprintf(stderr,
                         "tarnlok: The file \"%s\" cannot be found: the current folder is gone or cannot be "
                         "read (%s).\n",
                         argument.c_str(), error.message().c_str());
            request.exitStatus = 1;
            return request;
        }
        request.files.push_back(path.string());
    }
    return request;
}

}  // namespace tarnlok
