#include "engine/batch.h"

#include "engine/container.h"
#include "engine/leftovers.h"
#include "platform/file.h"

#include <exception>
#include <functional>
#include <new>
#include <set>
#include <utility>

namespace tarnlok {

namespace {

void Warn(MessageBoxService& messages, const std::string& text) {
    messages.ShowMessageBox(text, MessageKind::Warning, ButtonSet(mbOK), 0);
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// A message as the window shows it: a full stop is added after a last
// character that comes after "." in the character table.
std::string AsSentence(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

// For each entry, whether an earlier entry names the same file (the same
// name, or another name of it), as the files are at the start of the run.
std::vector<bool> NamedBefore(const std::vector<std::string>& files) {
    std::vector<bool> repeated(files.size(), false);
    std::set<std::pair<uint64_t, uint64_t>> seen;
    for (size_t i = 0; i < files.size(); ++i) {
        if (const auto status = StatusOf(files[i])) {
            repeated[i] = !seen.insert({status->id.volume, status->id.node}).second;
        }
    }
    return repeated;
}

}  // namespace

void FilterSelection(std::vector<std::string>& files, bool encrypt, MessageBoxService& messages, bool clearLeftovers) {
    if (clearLeftovers) ClearLeftovers(files, messages);
    size_t index = 0;
    while (index < files.size()) {
        const std::string& path = files[index];
        std::string refusal;
        // Only regular files are rewritten in place; a link is not followed,
        // since replacing the link would leave the contents where they were.
        const auto status = StatusOf(path);
        if (status && status->kind == FileKind::Link) {
            refusal = "File " + Quoted(path) + " is a symbolic link. Pick the file it points to.";
        } else if (status && status->kind != FileKind::Regular) {
            refusal = "File " + Quoted(path) + " is not a regular file.";
        } else {
            const bool signed_ = HasSignature(path);
            if (encrypt && signed_) {
                refusal = "File " + Quoted(path) + " is already encrypted with Tarnlok.";
            } else if (!encrypt && !signed_) {
                refusal = "File " + Quoted(path) + " is not a Tarnlok file.";
            }
        }
        if (refusal.empty()) {
            ++index;
        } else {
            Warn(messages, refusal);
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
}

namespace {

// What the run does with one file: ProcessFile or its like, which fills in
// why a file failed (ProcessFile's `failure`), and for a rekey whether the
// file had the new password already.
using FileErrand = std::function<ProcessOutcome(const std::string& path, std::string& failure, bool& already)>;

BatchCounts RunFiles(const std::vector<std::string>& files, Errand errand, const FileErrand& process,
                     ProgressObserver& observer, ResultLog& log, MessageBoxService& messages) {
    const std::string total = std::to_string(files.size());
    // A check changes nothing: a wrong password there is no reason to stop.
    const bool wrongPasswordEnds = errand != Errand::Check;
    observer.ReportProgress(0);
    log.Clear();
    BatchCounts counts;
    const std::vector<bool> repeated = NamedBefore(files);
    size_t told = 0;  // the files whose outcome the log has heard
    auto tell = [&](FileOutcome outcome, const std::string& reason = {}) {
        log.FileEnded(FileReport{told, files[told], outcome, reason, errand});
        ++told;
    };
    // The files after the one where the run ended.
    auto tellRestNotTried = [&] {
        while (told < files.size()) tell(FileOutcome::NotTried);
    };
    // An error that ends the run leaves with its own message; the log first
    // hears which file it hit and which were not tried.
    try {
        observer.ReportStatus("Progress.. File 1 of " + total + "..");
        observer.PumpEvents();
        for (size_t k = 1; k <= files.size(); ++k) {
            const std::string& path = files[k - 1];
            observer.ReportStatus("Progress.. File " + std::to_string(k) + " of " + total + "..");
            observer.FileStarted(k - 1, files.size());
            observer.PumpEvents();
            if (observer.CancelRequested()) {
                counts.cancelled = true;
                counts.stoppedAt = static_cast<int>(k - 1);
                tellRestNotTried();
                return counts;
            }
            if (repeated[k - 1]) {
                tell(FileOutcome::Repeated);
                continue;
            }
            ProcessOutcome outcome;
            std::string failure;
            bool already = false;
            try {
                outcome = process(path, failure, already);
            } catch (const EFileRefused& refusal) {
                ++counts.errors;
                ++counts.refused;
                Warn(messages, refusal.what());
                tell(FileOutcome::Refused, refusal.Reason());
                continue;
            } catch (const FileError& e) {
                // A full disk or quota and a lack of memory doom the rest of
                // the run; anything else is this file's own failure.
                const std::string cause = AsSentence(e.Error() != 0 ? e.Cause() : e.what());
                if (e.Fault() == FileFault::Full || e.Fault() == FileFault::NoMemory) {
                    tell(FileOutcome::Failed, cause);
                    throw;
                }
                ++counts.errors;
                messages.ShowMessageBox(AsSentence(e.what()), MessageKind::Error, ButtonSet(mbOK), 0);
                tell(FileOutcome::Failed, cause);
                continue;
            } catch (const std::bad_alloc&) {
                tell(FileOutcome::Failed, "There was not enough memory.");
                throw std::runtime_error(std::string("Cannot ") + ErrandVerb(errand) + " file " + Quoted(path) +
                                         ". There was not enough memory; the run ended there.");
            } catch (const std::exception& e) {
                tell(FileOutcome::Failed, e.what());
                throw;
            } catch (...) {
                tell(FileOutcome::Failed);
                throw;
            }
            switch (outcome) {
                case pfDone:
                    ++counts.done;
                    tell(already ? FileOutcome::AlreadyDone : FileOutcome::Done);
                    break;
                case pfGone:
                    ++counts.done;
                    ++counts.gone;
                    tell(FileOutcome::Gone);
                    break;
                case pfWrongPassword:
                    ++counts.wrongPassword;
                    tell(FileOutcome::WrongPassword);
                    if (!wrongPasswordEnds) break;
                    counts.stoppedAt = static_cast<int>(k - 1);
                    tellRestNotTried();
                    return counts;
                case pfCancelled:
                    counts.cancelled = true;
                    counts.stoppedAt = static_cast<int>(k - 1);
                    tell(FileOutcome::Cancelled);
                    tellRestNotTried();
                    return counts;
                case pfError:
                    ++counts.errors;
                    messages.ShowMessageBox("Error...", MessageKind::Error, ButtonSet(mbOK), 0);
                    tell(FileOutcome::Failed, failure);
                    break;
            }
        }
    } catch (...) {
        tellRestNotTried();
        throw;
    }
    return counts;
}

}  // namespace

const char* ErrandVerb(Errand errand) {
    switch (errand) {
    case Errand::Encrypt: return "encrypt";
    case Errand::Decrypt: return "decrypt";
    case Errand::Check: return "check";
    case Errand::Rekey: return "rekey";
    }
    return "";
}

BatchCounts RunBatch(const std::vector<std::string>& files, bool encrypt, const std::string& password,
                     ProgressObserver& observer, ResultLog& log, MessageBoxService& messages, FileDigester& digester,
                     const EngineSettings& settings) {
    return RunFiles(
        files, encrypt ? Errand::Encrypt : Errand::Decrypt,
        [&](const std::string& path, std::string& failure, bool&) {
            return ProcessFile(encrypt, password, path, observer, log, digester, settings, &failure);
        },
        observer, log, messages);
}

BatchCounts RunCheck(const std::vector<std::string>& files, const std::string& password, ProgressObserver& observer,
                     ResultLog& log, MessageBoxService& messages, FileDigester& digester,
                     const EngineSettings& settings) {
    return RunFiles(
        files, Errand::Check,
        [&](const std::string& path, std::string&, bool&) {
            return CheckFile(password, path, observer, log, digester, settings);
        },
        observer, log, messages);
}

BatchCounts RunRekey(const std::vector<std::string>& files, const std::string& oldPassword,
                     const std::string& newPassword, ProgressObserver& observer, ResultLog& log,
                     MessageBoxService& messages, FileDigester& digester, const EngineSettings& settings) {
    return RunFiles(
        files, Errand::Rekey,
        [&](const std::string& path, std::string& failure, bool& already) {
            return RekeyFile(oldPassword, newPassword, path, observer, log, digester, settings, &failure, &already);
        },
        observer, log, messages);
}

}  // namespace tarnlok
