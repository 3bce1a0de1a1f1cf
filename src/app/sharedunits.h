#pragma once

// The shared units start in a fixed order before any form exists and stop in reverse order.
void StartSharedUnits();
void StopSharedUnits();
