// Test images made by Pillow (make_images.py, run by the build), and the pixels each must decode
// to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The folder holding the images; empty (with a test failure recorded) when the build has not
// made them.
const std::string& DecodeTestFolder();

std::vector<uint8_t> ReadTestFile(const std::string& name);

struct ExpectedImage {
    int32_t width = -1;
    int32_t height = -1;
    std::vector<uint8_t> bgra;
};
// Reads NAME.expect.
ExpectedImage ReadExpected(const std::string& name);

// Compares decoded blue, green, red, alpha pixels with the expected ones; each byte may differ
// by at most `tolerance`.
::testing::AssertionResult PixelsMatch(const ExpectedImage& expected, const uint8_t* pixels, int32_t width,
                                       int32_t height, int tolerance = 0);
