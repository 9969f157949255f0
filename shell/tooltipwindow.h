// The floating label the document view shows next to the pointer: pale yellow, 0.9 opaque,
// never activating, transparent to the mouse, hidden while the program is not active. Its
// content is the text's width + 4 by the text's height; it is centred horizontally on its point
// with its bottom edge at the point. Positions are Qt screen coordinates (y down).
#pragma once

#include <QLabel>
#include <QPoint>
#include <QString>
#include <QWidget>

class TooltipWindow : public QWidget {
 public:
  TooltipWindow(const QString& text, QPoint point);
  // Shows the number and resizes to it, keeping the horizontal centre and the bottom edge.
  void setValue(double value);
  // The same with a text (the " x ; y " line that starts an edge drag).
  void setText(const QString& text);
  // The text; topLeft receives the window's top-left corner.
  QString stringAndPosition(QPoint& topLeft) const;
  QString text() const { return label_->text(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSize sizeFor(const QString& text) const;
  QLabel* label_;
};
