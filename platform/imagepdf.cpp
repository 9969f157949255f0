/*
 * Keeps one process-wide converter, created on first use, and gives an empty result while none is
 * installed.
 */
#include "platform/imagepdf.h"

#include <utility>

namespace {

ImagePDFConverter& Converter() {
  static ImagePDFConverter converter;
  return converter;
}

}  // namespace

ImagePDFConverter InstallImagePDFConverter(ImagePDFConverter converter) {
  return std::exchange(Converter(), std::move(converter));
}

std::vector<uint8_t> ImageFileAsPDF(const std::string& path) { return Converter() ? Converter()(path) : std::vector<uint8_t>{}; }
