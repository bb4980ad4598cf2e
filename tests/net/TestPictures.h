// Small pictures made in the tests (stb_image_write lives in Image_test.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kxtest {

std::string WritePng(int w, int h, int comp, const std::vector<uint8_t>& pixels);
std::string WriteJpeg(int w, int h, int comp, const std::vector<uint8_t>& pixels, int quality);
std::string WriteBmp(int w, int h, int comp, const std::vector<uint8_t>& pixels);
std::vector<uint8_t> SolidPixels(int w, int h, std::vector<uint8_t> colour);

}  // namespace kxtest
