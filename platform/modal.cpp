/*
 * Counts live scopes in one integer, so modal runs can nest.
 */
#include "platform/modal.h"

namespace {
int gModalDepth = 0;
}

int ModalDepth() { return gModalDepth; }
ModalScope::ModalScope() { ++gModalDepth; }
ModalScope::~ModalScope() { --gModalDepth; }
