#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A program folder of its own per test, with skins written by the test into Skins/<name>/.
class SkinFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/mivara-skin-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void WriteSkin(const std::string& name, const std::string& ini) {
        const std::filesystem::path dir = std::filesystem::path(root) / "Skins" / name;
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "skin.ini", std::ios::binary) << ini;
    }

    std::string root;
};
