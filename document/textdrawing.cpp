/*
 * Draws plain text blocks and chemical formulae, using the context's text position as the pen.
 * Text of several lines is split first, then each line is placed at its own baseline. A formula
 * line is scanned once: plain characters accumulate until a script or braced group forces them
 * out, so drawing order follows the string. Measuring relies on the same pen, reading how far
 * invisible text moves it.
 */
#include "document/textdrawing.h"

#include <algorithm>
#include <vector>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// Splits text into lines at CR, LF or a CR LF pair.
std::vector<std::string_view> SplitLines(std::string_view text, bool crFirst) {
  std::vector<std::string_view> lines;
  size_t i = 0;
  while (i <= text.size()) {
    size_t end;
    if (crFirst) {
      // At CR while the rest holds one, else at LF.
      end = text.find('\r', i);
      // With crFirst, "a\nb\rc" gives "a\nb" and "c"; without it, three lines.
      if (end == std::string_view::npos) end = text.find('\n', i);
    } else {
      end = text.find_first_of("\r\n", i);
    }
    // A break at the very end adds no empty line: "a\n" gives just "a", while "a\n\n" gives "a"
    // and "".
    if (end == std::string_view::npos) {
      if (i < text.size()) lines.push_back(text.substr(i));
      break;
    }
    lines.push_back(text.substr(i, end - i));
    i = end + 1;
    if (text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

void Script(DrawContext& ctx, std::string_view run, double rise, double size) {
  if (run.empty()) return;
  // The two moves cancel vertically only; the horizontal advance stays, so the next text follows
  // the script.
  MovePen(ctx, rise, 0.8 * size);
  ctx.showText(run);
  MovePen(ctx, -rise, size);
}

}  // namespace

void WriteTextBlock(DrawContext& ctx, std::string_view text, double x, double y, double lineHeight) {
  for (std::string_view line : SplitLines(text, true)) {
    y -= lineHeight + 1;
    ctx.showTextAtPoint(x, y, line);
  }
}

void MovePen(DrawContext& ctx, double dy, double size) {
  DPoint p = ctx.getTextPosition();
  ctx.setTextPosition(p.x, p.y + dy);
  ctx.setFontSize(size);
}

void ChemicalString(DrawContext& ctx, std::string_view s, double size) {
  ctx.setFontSize(size);
  const double up = 0.4 * size, down = -0.3 * size;
  size_t plain = 0;  // start of the plain text not yet drawn
  size_t i = 0;
  // Draws the pending plain text up to end; the caller must then move plain past whatever it draws
  // itself.
  auto flush = [&](size_t end) {
    if (end > plain) ctx.showText(s.substr(plain, end - plain));
  };
  while (i < s.size()) {
    char c = s[i];
    if ((c == '^' || c == '_' || c == '=') && i + 1 < s.size() && s[i + 1] == '{') {
      flush(i);
      size_t close = s.find('}', i + 2);
      // An unclosed group runs to the end of the line. Groups do not nest, since the first "}"
      // closes.
      size_t groupEnd = close == std::string_view::npos ? s.size() : close;
      std::string_view group = s.substr(i + 2, groupEnd - (i + 2));
      if (c == '^')
        Script(ctx, group, up, size);
      else if (c == '_')
        Script(ctx, group, down, size);
      else if (!group.empty())
        ctx.showText(group);
      i = close == std::string_view::npos ? s.size() : close + 1;
      plain = i;
      continue;
    }
    if (IsDigit(c)) {
      size_t j = i;
      while (j < s.size() && IsDigit(s[j])) ++j;
      char before = i > 0 ? s[i - 1] : 0;
      char beforeThat = i > 1 ? s[i - 2] : 0;
      // Subscript wins over superscript: in "C6H5" the 6 follows C and drops although H comes
      // next, while in "13CH3" the 13 has nothing before it and rises.
      bool subscript = before == ')' || IsUpper(before) || (IsLower(before) && IsUpper(beforeThat));
      bool superscript = !subscript && j < s.size() && IsUpper(s[j]);
      if (subscript || superscript) {
        flush(i);
        Script(ctx, s.substr(i, j - i), subscript ? down : up, size);
        plain = j;
      }
      // Digits that are neither stay in the pending run, because plain has not moved.
      i = j;
      continue;
    }
    ++i;
  }
  flush(s.size());
}

double ChemicalText(DrawContext& ctx, std::string_view text, double x, double& y, double size) {
  double reached = x;
  for (std::string_view line : SplitLines(text, false)) {
    // y belongs to the caller and ends on the last baseline, so a following block can continue
    // from there.
    y -= size + 1;
    ctx.setTextPosition(x, y);
    ChemicalString(ctx, line, size);
    reached = std::max(reached, ctx.getTextPosition().x);
  }
  return reached;
}

DPoint StringSpaceXY(DrawContext& ctx, std::string_view text) {
  DPoint start = ctx.getTextPosition();
  ctx.saveGState();
  ctx.setTextDrawingMode(TextMode::Invisible);
  ctx.showText(text);
  DPoint end = ctx.getTextPosition();
  ctx.restoreGState();
  ctx.setTextPosition(start.x, start.y);
  return {end.x - start.x, end.y - start.y};
}

double StringSpace(DrawContext& ctx, std::string_view text) { return StringSpaceXY(ctx, text).x; }
