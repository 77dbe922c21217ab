#pragma once

// How a result or pause window was left. The window records the chosen way when a button is
// pressed and acts on it once its exit animation has ended.
enum class CloseStatus { None = 0, HOME = 1, Theme = 2, RESTART = 3, CONTINUE = 4 };
