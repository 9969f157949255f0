// A picture in a format of its own (GIF, BMP, WebP and the others the platform decodes) made into
// a one-page PDF whose page is the first image's width x height in points, so that it can be kept
// like a PDF picture. The program installs the converter of its platform backend; without one no
// picture converts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Empty when the file holds no image the platform decodes.
using ImagePDFConverter = std::function<std::vector<uint8_t>(const std::string& path)>;
// Installs a converter (none: nothing converts) and returns the previous one.
ImagePDFConverter InstallImagePDFConverter(ImagePDFConverter converter);
std::vector<uint8_t> ImageFileAsPDF(const std::string& path);
