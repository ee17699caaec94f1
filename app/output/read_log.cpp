#include "app/output/read_log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace lk {

namespace {

// A field as CSV wants it: quoted, with quotes doubled, when it holds a comma or a quote.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char ch : text) {
        quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    }
    return quoted + "\"";
}

}  // namespace

ReadLog::ReadLog(const std::string& path) : path_(path) {
    // "a": every write goes to the end of the file (O_APPEND), whatever else writes to it.
    file_.reset(std::fopen(path.c_str(), "ab"));
    if (!file_) {
        throw ReadLogError("cannot open the read log " + path + ": " + std::strerror(errno));
    }
    if (std::fseek(file_.get(), 0, SEEK_END) == 0 && std::ftell(file_.get()) == 0) {
        WriteLine("time,id,outcome");
    }
}

void ReadLog::Append(const std::string& time, const std::string& id, const std::string& outcome) {
    WriteLine(time + "," + CsvField(id) + "," + outcome);
}

void ReadLog::WriteLine(const std::string& line) {
    const std::string withEnd = line + "\r\n";
    // A failed write cannot be reported anywhere better than the log itself; the read was typed
    // all the same, and the next line tries again.
    std::fwrite(withEnd.data(), 1, withEnd.size(), file_.get());
    std::fflush(file_.get());
}

std::string ReadLog::Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    // The program has one thread, so gmtime's shared result is safe to use here.
    const std::tm* utc = std::gmtime(&seconds);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(milliseconds));
    return text;
}

}  // namespace lk
