#pragma once
// The attendance and collections windows other windows open by name: fasist
// (class days and attendance) and fpag (the listings).
namespace attendance {
void registerForms();
}
