#pragma once
// The list windows other windows open by name: flistalum, flistacertificado.
namespace lists {
void registerForms();
}
