/*
 * Copies the layout preferences into a plain struct, except the font name, which remains a pointer
 * into `global` and must not be used after that record goes.
 */
#include "document/pagesettings.h"

#include "core/preferences.h"

PageSettings CurrentPageSettings() {
  PageSettings s;
  if (!global) return s;
  const Preferences& p = *global;
  s.leftRightMargin = p.leftRightMargin;
  s.topMargin = p.topMargin;
  s.scaleOffset = p.scaleOffset;
  s.curvesOffset = p.curvesOffset;
  s.fontSize = p.fontSize;
  s.integralDigits = p.integralDigits;
  s.notesFromStart = p.has(kPrefDocNotesSinceTheStart);
  s.fontName = &p.fontName;
  s.color1 = p.colors[0];
  s.color2 = p.colors[1];
  return s;
}
