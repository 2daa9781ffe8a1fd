#pragma once
// The student lists' windows opened by name: flistalum.
namespace lists {
void registerForms();
}
