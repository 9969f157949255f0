// Text written into a drawing context: multi-line blocks and chemical formulae with sub- and
// superscripts. The current font and text matrix are the caller's.
#pragma once

#include <string_view>

#include "platform/drawcontext.h"

// Draws each line of text at x, the first one line below y and each next one lineHeight + 1
// lower. Lines end at CR, or at LF where the rest of the text has no CR; a CR LF pair is one
// break. Nothing for no text.
void WriteTextBlock(DrawContext& ctx, std::string_view text, double x, double y, double lineHeight);

// Raises the text position by dy and sets the font size.
void MovePen(DrawContext& ctx, double dy, double size);

// One line of formula text at the current text position, at size s: a braced group after ^ is a
// superscript, after _ a subscript, after = plain (marker and braces are not drawn); digits after
// ")", an uppercase letter, or a lowercase letter following an uppercase one (Cl2) are a
// subscript; other digits directly followed by an uppercase letter (13C) are a superscript.
// Superscripts rise 0.4 s, subscripts drop 0.3 s, both at 0.8 s; the pen then returns to the
// baseline and size s.
void ChemicalString(DrawContext& ctx, std::string_view line, double size);

// Formula text over several lines (CR, LF or CR LF): before each line y moves down by size + 1
// and the line is drawn from x. Returns the largest x reached.
double ChemicalText(DrawContext& ctx, std::string_view text, double x, double& y, double size);

// The advance of text in the current font, measured by drawing it invisibly; the context's state
// and text position are left as they were. StringSpaceXY gives both components (a rotated text
// matrix advances vertically too).
double StringSpace(DrawContext& ctx, std::string_view text);
DPoint StringSpaceXY(DrawContext& ctx, std::string_view text);
