// Text fields bound to a number of a dialog. The field shows the number in the C locale; what
// the user types is read back when editing finishes. An empty or unreadable field leaves the
// number as it was (and shows it again), so clearing a field never changes or breaks a value.
#pragma once

#include <QLineEdit>

#include <functional>

// Binds the field to a double; onChange (optional) runs after each accepted change.
void BindNumber(QLineEdit* field, double& value, std::function<void()> onChange = {});
void BindNumber(QLineEdit* field, float& value, std::function<void()> onChange = {});
void BindNumber(QLineEdit* field, int& value, std::function<void()> onChange = {});
// The number shown as the field shows it: shortest form, C locale.
QString NumberText(double value);
