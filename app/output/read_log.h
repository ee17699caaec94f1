#pragma once
// The CSV log of reads: one line per tag read (time, ID, what became of it), for audits. Each line
// is appended and flushed on its own, so a killed program loses no line it had written, and the
// file is opened for appending, so every write lands at the end whoever else appends.

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace lk {

class ReadLogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReadLog {
public:
    // Opens `path` for appending, creating it with a header line when it is new or empty.
    // Throws ReadLogError when it cannot.
    explicit ReadLog(const std::string& path);

    // `time` is an ISO 8601 UTC time; `outcome` says what became of the read ("typed",
    // "suppressed", "no-window", "untypable").
    void Append(const std::string& time, const std::string& id, const std::string& outcome);

    // The current time as the log writes it: 2026-12-16T14:05:09.123Z.
    static std::string Now();

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    void WriteLine(const std::string& line);

    std::string path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
};

}  // namespace lk
