#pragma once
#include <cstdint>
#include <string>

// The per-user settings, by value name (names compared without case). Reads never fail:
// a missing or unreadable value gives the default. Writes are durable when they return.
class ISettings {
public:
    virtual ~ISettings() = default;
    virtual std::string GetString(const std::string& name, const std::string& fallback) const = 0;
    virtual int32_t GetInt(const std::string& name, int32_t fallback) const = 0;
    virtual void SetString(const std::string& name, const std::string& value) = 0;
    virtual void SetInt(const std::string& name, int32_t value) = 0;
};
