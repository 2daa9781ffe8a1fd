#pragma once
// The attendance windows that other windows open by name.
namespace attendance {
// fasist (class days and attendance).
void registerForms();
}
