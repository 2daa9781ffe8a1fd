#pragma once
// The attendance and collections windows by name.
namespace attendance {
void registerForms();
}
