// Sizes read from the headers of picture files, without decoding them: the pixel size of a PNG,
// JPEG or TIFF image and the media box of a PDF file's first page. The recording drawing context
// answers with these, so that tests of picture notes need no image library.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/drawcontext.h"

// PNG (IHDR), JPEG (the first start-of-frame marker) or TIFF (the first directory, either byte
// order); none for other or truncated data.
std::optional<PixelSize> ImageHeaderSize(const std::vector<uint8_t>& data);

// The first "/MediaBox [x0 y0 x1 y1]" of PDF data (the first page's, or the page tree's it
// inherits, in the files of simple writers); none when there is none or the data are not a PDF.
std::optional<DRect> FirstPDFMediaBox(const std::vector<uint8_t>& data);
