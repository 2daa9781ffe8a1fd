#pragma once
// The windows of the lists that other windows open by name.
namespace lists {
// flistacertificado.
void registerForms();
}
