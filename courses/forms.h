#pragma once
// The windows of courses and course assignment that other windows open by name.
namespace courses {
// The read-only browsers: fcursos, fmaecur, fprof.
void registerForms();
}
