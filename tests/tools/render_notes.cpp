/*
 * Builds a sample list of notes in memory, with no files read. Add creates each note with eight
 * zero bytes as content, and AddRenderNotes replaces them for the text, picture and structure
 * notes, while arrows and frames keep them. Picture bytes are made on the spot, the PNG by Qt's
 * image writer and the PDF by RenderPDF.
 */
#include "tests/tools/render_notes.h"

#include <QBuffer>
#include <QImage>
#include <string>

#include "document/brokenaxis.h"
#include "document/note.h"
#include "platform/qt/qtdrawcontext.h"

namespace {

// An MDL molfile: three header lines, then a counts line whose 3 and 2 must match the atom and
// bond lines that follow. Hydrogens are not listed.
const char kEthanol[] =
    "ethanol\n  vosk-render\n\n"
    "  3  2  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.5980    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n  2  3  2  0\nM  END\n";

Note& Add(NoteList& notes, uint8_t type, NoteRect rect, uint32_t flags, const std::string& font, int size) {
  auto n = std::make_unique<Note>();
  n->type = type;
  n->rect = rect;
  n->flags = flags;
  n->font = font;
  n->fontSize = static_cast<uint8_t>(size);
  n->content = std::make_shared<NoteBytes>(8, 0);
  notes.push_back(std::move(n));
  // Refers to the note itself, which the list holds by pointer, so callers can keep the reference
  // while more notes are added.
  return *notes.back();
}

NoteContent Bytes(const std::string& s) { return std::make_shared<NoteBytes>(s.begin(), s.end()); }

NoteContent Png() {
  QImage image(40, 30, QImage::Format_RGB32);
  // Red runs from 40 to 235 and green from 60 to 234, so neither channel leaves the 0 to 255
  // range.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) image.setPixel(x, y, qRgb(40 + 5 * x, 60 + 6 * y, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::make_shared<NoteBytes>(bytes.begin(), bytes.end());
}

NoteContent Pdf(const std::string& font) {
  std::vector<uint8_t> pdf = RenderPDF(200, 100, 1, [&](DrawContext& ctx, int) {
    ctx.setStrokeColor({0.2, 0.4, 0.2, 1});
    ctx.setLineWidth(4);
    // Inset by half the line width of 4, so the stroke's outer edge lies on the edges of the 200
    // by 100 page.
    ctx.strokeRect({2, 2, 196, 96});
    ctx.selectFont(font, 18);
    ctx.showTextAtPoint(20, 40, "embedded words");
  });
  return std::make_shared<NoteBytes>(std::move(pdf));
}

}  // namespace

void AddRenderNotes(NoteList& notes, const Page& page, const std::string& font) {
  Add(notes, kNoteText, {40, 70, 41, 71}, 0, font, 12).content = Bytes("Vosk note CH3CH2OH\rsecond line");
  Note& uni = Add(notes, kNoteUnicode, {300, 60, 300, 60}, kNoteResize | kNoteBold | kNoteUnderline, font, 14);
  uni.content = CreateUnicodeData(u"Unicode caf\u00E9 note");
  Note& outlined = Add(notes, kNoteUnicode, {330, 60, 360, 260}, kNoteExtended | kNoteItalic, font, 18);
  outlined.content = CreateUnicodeData(u"Outlined");
  Add(notes, kNoteArrow, {120, 100, 160, 200}, kNoteHollow | kNoteOwnColor, font, 0).color = {50000, 0, 0};
  Add(notes, kNoteArrow, {200, 100, 200, 220}, kNoteDoublePointed | kNoteDashed | kNoteThick, font, 0);
  Add(notes, kNoteFrame, {90, 240, 140, 330}, kNoteTranslucent, font, 0);
  Add(notes, kNoteFrame, {150, 240, 200, 300}, kNoteRounded, font, 0);
  Add(notes, kNoteFrame, {150, 310, 200, 370}, kNoteRounded | kNoteRectangular | kNoteDashed, font, 0);
  Add(notes, kNotePdf, {110, 490, 110, 490}, kNoteResize, font, 0).content = Pdf(font);
  Add(notes, kNotePNG, {300, 540, 300, 540}, kNoteResize, font, 0).content = Png();
  Add(notes, kNoteMolecule, {250, 380, 350, 480}, kNoteShowCarbons, font, 10).content = Bytes(kEthanol);
  // Anchored at the spectrum point under the middle of the plot.
  const Layout& L = page.layouts.front();
  Note& label = Add(notes, kNoteText, {0, 0, 1, 1}, kNoteAnchored | kNote1D, font, 10);
  label.content = Bytes("anchored label");
  const double x = L.box.x + L.box.width / 2, y = L.box.y + 0.6 * L.box.height;
  // The page point is turned into ppm through the layout's current axes, so the page has to be
  // fitted to the spectrum before this runs, as PrepareRenderPage does.
  label.main = {DocXtoppm(L, x), DocYtoppm(L, y)};
}
