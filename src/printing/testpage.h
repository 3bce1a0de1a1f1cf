#pragma once

// The page that exercises every drawing call once: the initial page-drawing routine.
namespace printing {

void TestPage();

} // namespace printing
