#pragma once
// A temporary folder of this test process: test programs of two builds (or
// two developers) may run at once, and fixed names in the shared temporary
// folder would let them overwrite each other's files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path ProcessTempDir()
{
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("dorvane_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}
