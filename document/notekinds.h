// The drawing of each kind of note, for DrawSingleNote. Every function draws in page coordinates
// (y up) and writes back what drawing settles of the note's box.
#pragma once

#include "core/noterecord.h"
#include "document/page.h"
#include "platform/drawcontext.h"

struct NotePage {
  double W = 0, H = 0;           // page width and height, points
  const Layout* layout = nullptr;  // the main layout: anchors to page positions
  Color ink;                     // the note's colour: its own, or the ink
  bool printing = false;
  bool offscreen = false;
};

// The box as a page rectangle (y up).
DRect NoteBox(const Note& note, double H);
// A page value as a box value (truncated toward zero, clamped to 16 bits).
int16_t ToBox(double v);

void DrawTextNote(Note& note, DrawContext& ctx, const NotePage& page);
void DrawUnicodeNote(Note& note, DrawContext& ctx, const NotePage& page);
void DrawArrowOrFrame(Note& note, DrawContext& ctx, const NotePage& page);
void DrawPdfNote(Note& note, DrawContext& ctx, const NotePage& page);
void DrawPictureNote(Note& note, DrawContext& ctx, const NotePage& page);
void DrawMoleculeNote(Note& note, DrawContext& ctx, const NotePage& page);
