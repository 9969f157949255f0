// Scripted mouse drags for the tool tests: the events a drag will deliver, installed for a scope.
#pragma once

#include <memory>

#include "document/brokenaxis.h"
#include "document/nmrdocument.h"
#include "platform/mousetracking.h"

class ScopedMouseScript {
 public:
  ScopedMouseScript() {
    auto source = std::make_unique<ScriptedMouseSource>();
    script_ = source.get();
    previous_ = InstallMouseSource(std::move(source));
  }
  ~ScopedMouseScript() { InstallMouseSource(std::move(previous_)); }
  ScriptedMouseSource* operator->() { return script_; }
  ScriptedMouseSource& operator*() { return *script_; }

 private:
  ScriptedMouseSource* script_;
  std::unique_ptr<MouseSource> previous_;
};

// The view point (y up) of a ppm on the main layout's X axis and a page height.
inline PagePoint ViewAt(const NMRdocument& doc, double ppmX, double pageY) {
  const Layout& L = doc.page->layouts.front();
  return {PpmToDocX(L, ppmX) * doc.zoom, pageY * doc.zoom};
}
inline PagePoint ViewAt2D(const NMRdocument& doc, double ppmX, double ppmY) {
  const Layout& L = doc.page->layouts.front();
  return {PpmToDocX(L, ppmX) * doc.zoom, PpmToDocY(L, ppmY) * doc.zoom};
}
