// Suites the host serves, found by name and version. Counts acquisitions so
// tests can check that modules release what they acquire.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "shell/platform/amb_platform.h"

namespace amb::host {

class SuiteRegistry {
public:
    void add(const char* name, int32_t version, const void* suite) { suites_[{name, version}] = Entry{suite, 0}; }

    template <class Suite>
    void add(const Suite* suite) {
        add(Suite::kName, Suite::kVersion, suite);
    }

    ErrorCode acquire(const char* name, int32_t version, const void** suite) {
        if (!name || !suite) return kBadParameterErr;
        auto it = suites_.find({name, version});
        if (it == suites_.end()) return kSuiteNotFoundErr;
        ++it->second.acquired;
        *suite = it->second.suite;
        return kNoErr;
    }

    ErrorCode release(const char* name, int32_t version) {
        if (!name) return kBadParameterErr;
        auto it = suites_.find({name, version});
        if (it == suites_.end()) return kSuiteNotFoundErr;
        if (it->second.acquired == 0) return kBadParameterErr;
        --it->second.acquired;
        return kNoErr;
    }

    // Outstanding acquisitions of one suite, or of all suites with no name.
    int64_t acquired(const char* name = nullptr, int32_t version = 0) const {
        if (name) {
            auto it = suites_.find({name, version});
            return it == suites_.end() ? 0 : it->second.acquired;
        }
        int64_t total = 0;
        for (const auto& [key, entry] : suites_) total += entry.acquired;
        return total;
    }

    void remove(const char* name, int32_t version) { suites_.erase({name, version}); }

private:
    struct Entry {
        const void* suite;
        int64_t acquired;
    };
    std::map<std::pair<std::string, int32_t>, Entry> suites_;
};

}  // namespace amb::host
