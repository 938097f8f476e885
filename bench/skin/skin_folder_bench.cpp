// How long the program takes to show its main window, and how much memory
// it needs on the way, when the user's skin folder holds a hostile skin: a
// small folder whose option file (at most 1 MB) and pictures (within the
// size limits) are made to cost as much as they can. Each case runs in a
// process of its own, started afresh, so that its peak memory is its own;
// the program with the built-in skin, measured in the same run, is the peer.
//
//   build/skin_folder_bench [--rounds N] [--timeout SECONDS] [--keep DIR]
//
// For each case: the median time from the start of main to the main window
// painted once (offscreen), the ratio to the built-in skin's, and the
// highest peak memory of the rounds. The goal is 2 s and 300 MB for every
// case; a case that misses it is marked. --keep leaves the folders in DIR.
#include "platform/qt/application.h"
#include "skin/sSkinManager.h"
#include "tests/skin/picture_files.h"
#include "ui/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace tarnlok;
using skin_test::BmpFile;
using skin_test::JpegBytes;
using skin_test::WithJpegSize;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Limits that each case's median time and rounded-up peak megabytes are checked against.
constexpr double kGoalSeconds = 2.0;
constexpr long kGoalMegabytes = 300;
// The folder name under tarnlok/skins in which every case writes its skin.
const char* const kSkinName = "TLblueish (internal)";

// ---- the child: one start of the program ----

int RunChild(int argc, char** argv, const char* dataHome) {
    // Timing starts at the child's entry, so the application object and start-up are both counted.
    const auto start = Clock::now();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_DATA_HOME", dataHome, 1);
    setenv("XDG_CONFIG_HOME", dataHome, 1);
    auto* app = new TQtApplication(argc, argv);
    (void)app;
    ProgramWindows windows = StartProgram();
    // The first picture of the whole window, as the screen would get it.
    const QPixmap picture = windows.mainForm->grab();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // One line, read by RunOnce: seconds, the peak resident set in kilobytes (ru_maxrss on Linux)
    // and 1 when the grabbed picture is not null.
    std::printf("%.3f %ld %d\n", seconds, usage.ru_maxrss, picture.isNull() ? 0 : 1);
    // _exit does not flush stdio buffers, so the line must be flushed here or the parent may read
    // nothing.
    std::fflush(stdout);
    _exit(0);  // the message box queued for the event loop is not wanted here
}

// ok is set only when the child's line parsed into three fields and reported a picture; timedOut
// marks a child killed at the deadline.
struct Result {
    bool ok = false;
    bool timedOut = false;
    double seconds = 0;
    long kilobytes = 0;
};

// Re-runs this binary in child mode with dataHome, reads its stdout through a pipe and discards
// its stderr. A pipe failure returns a default Result, which the parent reports as "no window".
Result RunOnce(const std::string& self, const std::string& dataHome, int timeoutSeconds) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        // A fresh exec rather than running in the forked copy, so that the child's peak memory and
        // start-up are its own.
        execl(self.c_str(), self.c_str(), "--child", dataHome.c_str(), static_cast<char*>(nullptr));
        // Reached only if exec fails; the child writes nothing, so the parent's read gets no bytes
        // and the round fails.
        _exit(127);
    }
    // The parent must drop its write end, or the read below would block forever after a child that
    // wrote nothing.
    close(out[1]);
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    Result r;
    for (;;) {
        // WNOHANG keeps the loop polling, every 20 ms, so that the deadline can be checked.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child so that it does not remain a zombie.
            waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        usleep(20000);
    }
    char buffer[256] = {};
    // One read after the child has exited; its line is short, and the zeroed buffer keeps at most
    // 255 bytes null-terminated for sscanf.
    const ssize_t n = read(out[0], buffer, sizeof buffer - 1);
    close(out[0]);
    if (r.timedOut || n <= 0) return r;
    int painted = 0;
    r.ok = std::sscanf(buffer, "%lf %ld %d", &r.seconds, &r.kilobytes, &painted) == 3 && painted == 1;
    return r;
}

// ---- the cases ----

void WriteFile(const fs::path& path, const QByteArray& bytes) {
    // Makes the skin folder and any missing parents before the file is written.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

void WriteText(const fs::path& path, const std::string& text) {
    WriteFile(path, QByteArray::fromStdString(text));
}

QByteArray Resource(const char* name) {
    QFile f(QString(":/forms/skin/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the built-in %s\n", name);
        std::exit(1);
    }
    return f.readAll();
}

// The same fixed seed on every call, so each case gets the same pixels in every run. The alpha is
// forced opaque and the colour takes bits 8 to 31 of the generator's state.
QImage Noise(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
    return image;
}

// The sections the program's windows use, drawn from the built-in artwork.
const char* const kBaseSkin =
    "[GLOBALINFO]\nVERSION=1\nAUTHOR=bench\nMASTERBITMAP=MASTER.BMP\nCOLOR=10197915\n"
    "[FORM]\nCOLOR=8894935\nIMAGEPERCENT=100\nPATTERN=BLUE.JPG\nHOTPATTERN=BLUE.JPG\n"
    "BORDERSMASK=#m(168,168,192,216)(1,1)\nBICONCLOSE=#m(105,126,159,144)(3,0)\n"
    "TITLEBUTTON=#m(0,192,54,211)(3,0)\n"
    "[FORMTITLE]\nTRANSPARENCY=50\nGRADIENTPERCENT=100\n"
    "GRADIENTDATA=12632256;7763316;25;0;0;7763316;12829635;74;0;0;12829635;12829635;0;0;0\n"
    "FONTCOLOR=16777215\nBORDERSMASK=#m(117,0,141,48)(1,1)\n"
    "[DIALOG]\nPARENTCLASS=FORM\nGRADIENTPERCENT=50\nIMAGEPERCENT=50\n"
    "GRADIENTDATA=16777215;8421504;99;0;0;8421504;8421504;0;0;0\n"
    "[BUTTON]\nCOLOR=15724527\nTRANSPARENCY=50\nGRADIENTPERCENT=100\nFADINGENABLED=TRUE\nSHOWFOCUS=TRUE\n"
    "GRADIENTDATA=12895428;11645361;47;0;0;11645361;9276813;4;0;0;9276813;13948116;47;0;0\n"
    "BORDERSMASK=#m(97,220,151,256)(3,1)\n"
    "[EDIT]\nBORDERSMASK=#m(117,180,168,218)(1,0)\n"
    "[GAUGE]\nCOLOR=10395806\nTRANSPARENCY=100\nBORDERSMASK=#m(0,102,45,192)(1,1)\n"
    "GAUGEPROGRESSMASK=#m(108,0,153,24)(1,0)\n"
    "[PROGRESSH]\nTRANSPARENCY=20\nGRADIENTPERCENT=100\nBORDERSMASK=#m(126,48,150,96)(1,1)\n"
    "GRADIENTDATA=16777215;5135973;39;0;0;5135973;16751364;59;0;0;16751364;16751364;0;0;0\n"
    "[GROUPBOX]\nCOLOR=14408667\nBEVEL=4\nTRANSPARENCY=100\nBORDERSMASK=#m(97,220,115,256)(1,1)\n"
    "[PAGECONTROL]\nTRANSPARENCY=50\nGRADIENTPERCENT=100\nBORDERSMASK=#m(12,90,24,102)(1,0)\n"
    "GRADIENTDATA=13882323;8683648;110;0;0;8683648;8683648;0;0;0\n"
    "[TABSHEET]\nCOLOR=8454143\nBEVEL=1\nTRANSPARENCY=100\n"
    "[RADIOBUTTON]\nTRANSPARENCY=100\nGLYPHCHECKED=#m(48,241,96,254)(3,0)\nGLYPHUNCHECKED=#m(0,241,48,254)(3,0)\n"
    "[PANEL]\nTRANSPARENCY=50\nGRADIENTPERCENT=100\nGRADIENTDATA=14671839;8421504;99;0;0;8421504;8421504;0;0;0\n";

// Writes the base skin with `extra` appended and the built-in artwork.
void BaseSkin(const fs::path& skin, const std::string& extra) {
    // The artwork comes from the application's resources, so an application object must exist
    // first.
    WriteFile(skin / "MASTER.BMP", Resource("MASTER.BMP"));
    WriteFile(skin / "BLUE.JPG", Resource("BLUE.JPG"));
    // kBaseSkin + extra concatenates into a std::string; the option file is plain text.
    WriteText(skin / "Options.dat", kBaseSkin + extra);
}

// Appends lines made by `line` until the text would pass 1 MB.
std::string FillTo1MB(std::string text, const std::function<std::string(int)>& line) {
    // 1 MiB is 1048576 bytes. Lines are added while they fit, so a text already past the limit
    // comes back unchanged. For example, with 1048570 bytes written, "K9=claims.jpg\n" (14 bytes)
    // would reach 1048584, so the loop stops there.
    constexpr size_t kLimit = 1024 * 1024;
    for (int i = 0;; ++i) {
        const std::string next = line(i);
        if (text.size() + next.size() > kLimit) break;
        text += next;
    }
    return text;
}

// A null make leaves the home folder without a skin, which gives the built-in-skin peer.
struct Case {
    const char* name;
    std::function<void(const fs::path& skin)> make;  // null: no skin folder
};

// The peer must stay first: RunParent takes the ratio's divisor from it, and any case measured
// before it would print a ratio of 0.
std::vector<Case> Cases() {
    return {
        {"built-in skin (peer)", nullptr},
        {"the windows' sections from a folder", [](const fs::path& skin) { BaseSkin(skin, ""); }},
        {"60-byte coded BMP of 16384x2048, 10 keys",
         [](const fs::path& skin) {
             // Ten keys, K0 to K9, in an [EXTRA] section all name this one file.
             WriteFile(skin / "rle.bmp", BmpFile(16384, 2048, 8, 1, QByteArray("\x00\x01", 2)));
             std::string keys = "[EXTRA]\n";
             for (int i = 0; i < 10; ++i) keys += "K" + std::to_string(i) + "=rle.bmp\n";
             BaseSkin(skin, keys);
         }},
        {"954-byte BMP claiming 16384x2048 as master",
         [](const fs::path& skin) {
             // BaseSkin writes the artwork and an option file, which is then overwritten with the
             // master entry replaced.
             BaseSkin(skin, "");
             WriteFile(skin / "lying.bmp", BmpFile(16384, 2048, 24, 0, QByteArray(900, '\0')));
             std::string text = kBaseSkin;
             // 23 is the length of "MASTERBITMAP=MASTER.BMP" (13 + 10).
             text.replace(text.find("MASTERBITMAP=MASTER.BMP"), 23, "MASTERBITMAP=lying.bmp");
             WriteText(skin / "Options.dat", text);
         }},
        {"JPEG claiming 16384x2048, 1000 keys",
         [](const fs::path& skin) {
             // A 64x64 noise JPEG at quality 90, passed through WithJpegSize with 16384 and 2048.
             WriteFile(skin / "claims.jpg", WithJpegSize(JpegBytes(Noise(64, 64), 90), 16384, 2048));
             std::string keys = "[EXTRA]\n";
             for (int i = 0; i < 1000; ++i) keys += "K" + std::to_string(i) + "=claims.jpg\n";
             BaseSkin(skin, keys);
         }},
        {"1 MB of keys naming that JPEG",
         [](const fs::path& skin) {
             WriteFile(skin / "claims.jpg", WithJpegSize(JpegBytes(Noise(64, 64), 90), 16384, 2048));
             BaseSkin(skin, "");
             // The lines grow with the index: "K0=claims.jpg\n" is 14 bytes and
             // "K1000=claims.jpg\n" is 17.
             WriteText(skin / "Options.dat", FillTo1MB(std::string(kBaseSkin) + "[EXTRA]\n", [](int i) {
                           return "K" + std::to_string(i) + "=claims.jpg\n";
                       }));
         }},
        {"1 MB of keys naming missing pictures",
         [](const fs::path& skin) {
             BaseSkin(skin, "");
             WriteText(skin / "Options.dat", FillTo1MB(std::string(kBaseSkin) + "[EXTRA]\n", [](int i) {
                           // Each key names a different file that is never written.
                           return "K" + std::to_string(i) + "=gone" + std::to_string(i) + ".bmp\n";
                       }));
         }},
        {"34,000 looping parent sections",
         [](const fs::path& skin) {
             std::string text = kBaseSkin;
             for (int i = 0; i < 34000; ++i)
                 text += "[S" + std::to_string(i) + "]\nPARENTCLASS=S" + std::to_string((i + 1) % 34000) + "\n";
             // BaseSkin is called only for the artwork; its option file is overwritten on the next
             // line.
             BaseSkin(skin, "");
             WriteText(skin / "Options.dat", text);
         }},
        {"115,000 keys in one section",
         [](const fs::path& skin) {
             BaseSkin(skin, "");
             WriteText(skin / "Options.dat", FillTo1MB(std::string(kBaseSkin) + "[MANY]\n", [](int i) {
                           // Lines of 5 to 10 bytes ("K0=1" to "K99999=1"), so the key count
                           // reaches roughly 115,000 within the limit.
                           return "K" + std::to_string(i) + "=1\n";
                       }));
         }},
        {"1 MB of sections",
         [](const fs::path& skin) {
             BaseSkin(skin, "");
             WriteText(skin / "Options.dat", FillTo1MB(kBaseSkin, [](int i) {
                           return "[S" + std::to_string(i) + "]\n";
                       }));
         }},
        {"a 500 KB gradient inherited by every other section",
         [](const fs::path& skin) {
             std::string text = std::string(kBaseSkin) + "[LONG]\nGRADIENTDATA=";
             while (text.size() < 500 * 1024) text += "16777215;255;1;0;0;";
             text += "\n";
             BaseSkin(skin, "");
             WriteText(skin / "Options.dat", FillTo1MB(text, [](int i) {
                           // The rest of the 1 MiB goes to sections C0, C1 and so on, each of
                           // which only names LONG as its parent.
                           return "[C" + std::to_string(i) + "]\nPARENTCLASS=LONG\n";
                       }));
         }},
        {"sections with 1000-character names, each with masks",
         [](const fs::path& skin) {
             BaseSkin(skin, "");
             WriteText(skin / "Options.dat", FillTo1MB(kBaseSkin, [](int i) {
                           // The index after the 1000 'N's keeps each section's name distinct.
                           return "[" + std::string(1000, 'N') + std::to_string(i) + "]\nM1=#m(0,0,9,9)(1,0)\n" +
                                  "M2=#m(0,0,9,9)(1,0)\nM3=#m(0,0,9,9)(1,0)\nM4=#m(0,0,9,9)(1,0)\n";
                       }));
         }},
        {"pictures filling the pixel budget, drawn by every section",
         [](const fs::path& skin) {
             // The master leaves room for one big pattern, which stays
             // compressed and is decoded whenever a section draws it.
             const long long room = sSkinPixelBudget - 192 * 256;
             // The width is fixed at 4096 and the height takes what the room allows, capped at
             // 16384, so the picture stays within the pixel budget.
             const int w = 4096, h = static_cast<int>(std::min<long long>(room / w, 16384));
             WriteFile(skin / "big.jpg", JpegBytes(Noise(w, h), 90));
             std::string text = kBaseSkin;
             // 36 is the length of the replaced text (16 + 1 + 19). find takes its first
             // occurrence, which is the one under [FORM].
             text.replace(text.find("PATTERN=BLUE.JPG\nHOTPATTERN=BLUE.JPG"), 36, "PATTERN=big.jpg\nHOTPATTERN=big.jpg");
             for (const char* s : {"DIALOG", "BUTTON", "EDIT", "GAUGE", "GROUPBOX", "PAGECONTROL", "TABSHEET",
                                   "RADIOBUTTON", "PANEL", "FORMTITLE", "PROGRESSH"}) {
                 // Each listed section is given again, drawing the big pattern at full image
                 // percent with no transparency, plain and hot.
                 text += std::string("[") + s + "]\nIMAGEPERCENT=100\nHOTIMAGEPERCENT=100\n"
                         "PATTERN=big.jpg\nHOTPATTERN=big.jpg\nTRANSPARENCY=0\nHOTTRANSPARENCY=0\n";
             }
             // Called for MASTER.BMP and BLUE.JPG; the option file it writes is overwritten below.
             BaseSkin(skin, "");
             WriteText(skin / "Options.dat", text);
         }},
    };
}

// With an even count this takes the upper middle: {1, 2, 3, 4} gives 3. An empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int RunParent(int argc, char** argv) {
    int rounds = 3, timeout = 60;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A value that is not a number gives 0 from atoi, which is then raised to 1.
        if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--timeout" && i + 1 < argc) timeout = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--timeout SECONDS] [--keep DIR]\n", argv[0]);
            return 2;
        }
    }
    // The artwork comes from the program's resources, which need an application.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Only argv[0] is passed to the application, so the options parsed above are not seen by Qt.
    int appArgc = 1;
    TQtApplication app(appArgc, argv);
    QTemporaryDir tmp;
    // With --keep the case folders go in DIR and remain there; otherwise they are in tmp and go
    // when it is destroyed at return.
    const fs::path root = keep.empty() ? fs::path(tmp.path().toStdString()) : fs::path(keep);
    // The path of the running binary, which RunOnce executes again in child mode; it is read from
    // Linux's /proc.
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    std::printf("%-58s %9s %7s %9s  %s\n", "case", "seconds", "ratio", "peak MB", "goal (2 s, 300 MB)");
    double peer = 0;
    bool allMet = true;
    int index = 0;
    for (const Case& c : Cases()) {
        const fs::path home = root / ("case" + std::to_string(index++));
        // The child sets XDG_DATA_HOME and XDG_CONFIG_HOME to home, so this folder lies beneath
        // both.
        if (c.make) c.make(home / "tarnlok" / "skins" / kSkinName);
        else fs::create_directories(home);
        std::vector<double> times;
        long peakKb = 0;
        bool failed = false, timedOut = false;
        for (int r = 0; r < rounds; ++r) {
            const Result result = RunOnce(self, home.string(), timeout);
            // The first failed round ends the case, and the times from its earlier rounds are not
            // shown.
            if (!result.ok) {
                failed = true;
                timedOut = result.timedOut;
                break;
            }
            times.push_back(result.seconds);
            peakKb = std::max(peakKb, result.kilobytes);
        }
        if (failed) {
            std::printf("%-58s %9s %7s %9s  %s\n", c.name, timedOut ? ">timeout" : "-", "-", "-",
                        timedOut ? "missed (no window within the timeout)" : "missed (no window)");
            allMet = false;
            continue;
        }
        const double t = Median(times);
        if (!c.make) peer = t;
        // Kilobytes are rounded up to whole megabytes: 307201 KB gives (307201 + 1023) / 1024 =
        // 301 MB, which misses the goal.
        const long mb = (peakKb + 1023) / 1024;
        const bool met = t <= kGoalSeconds && mb <= kGoalMegabytes;
        allMet = allMet && met;
        // The ratio prints as 0 when the peer failed and left peer at 0.
        std::printf("%-58s %9.3f %7.2f %9ld  %s\n", c.name, t, peer > 0 ? t / peer : 0.0, mb, met ? "met" : "MISSED");
    }
    std::printf("%s\n", allMet ? "Every case met the goal." : "Some cases missed the goal.");
    // Exit status 1 when any case missed the goal, 2 on a usage error, and 0 otherwise.
    return allMet ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Child mode needs exactly "--child DIR", which is the form RunOnce starts it with.
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv, argv[2]);
    return RunParent(argc, argv);
}
