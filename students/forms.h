#pragma once
// The students' windows that other windows open by name.
namespace students {
// faltalum (registration).
void registerForms();
}
