#pragma once
#include <map>
#include <mutex>
#include <string>

#include "ISettings.h"

// Settings that live only in memory: what a dedicated server tells the game's objects
// (the online list's address, whether a room is reported). Names compare without case.
class CMemorySettings : public ISettings {
public:
    std::string GetString(const std::string& name, const std::string& fallback) const override;
    int32_t GetInt(const std::string& name, int32_t fallback) const override;
    void SetString(const std::string& name, const std::string& value) override;
    void SetInt(const std::string& name, int32_t value) override;

private:
    static std::string Key(const std::string& name);
    mutable std::mutex mutex;
    std::map<std::string, std::string> values;
};
