/*
 * Keeps a text field and a number in step. Binding writes the number into the field; each finished
 * edit is parsed, tested against the range of the number's type, stored if it fits and written
 * back as text. The number is held by its address, so it must outlive the field's use.
 */
#include "shell/boundfields.h"

#include <cmath>
#include <limits>
#include <optional>

#include "platform/numtext.h"

QString NumberText(double value) { return QString::fromStdString(FormatC("%g", value)); }

namespace {

// Reads a finite number from the field; none for an empty or unreadable text.
std::optional<double> ReadField(const QLineEdit* field) {
  std::optional<double> v = ParseDouble(field->text().toStdString());
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

template <typename T>
void Bind(QLineEdit* field, T& value, std::function<void()> onChange) {
  field->setText(NumberText(value));
  T* target = &value;
  QObject::connect(field, &QLineEdit::editingFinished, field, [field, target, onChange] {
    std::optional<double> v = ReadField(field);
    // Tested before the cast, since converting an out-of-range double to int is undefined: 3e9
    // typed for an int is refused.
    bool fits = v && *v >= double(std::numeric_limits<T>::lowest()) && *v <= double(std::numeric_limits<T>::max());
    if (fits) {
      T next = static_cast<T>(*v);
      bool changed = next != *target;
      *target = next;
      if (changed && onChange) onChange();
    }
    // Written after onChange, so a value adjusted there is the one shown; 2.7 typed for an int
    // shows 2.
    field->setText(NumberText(*target));
  });
}

}  // namespace

void BindNumber(QLineEdit* field, double& value, std::function<void()> onChange) { Bind(field, value, std::move(onChange)); }
void BindNumber(QLineEdit* field, float& value, std::function<void()> onChange) { Bind(field, value, std::move(onChange)); }
void BindNumber(QLineEdit* field, int& value, std::function<void()> onChange) { Bind(field, value, std::move(onChange)); }
