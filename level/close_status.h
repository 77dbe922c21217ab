#pragma once

// How a result or pause window was left; the window acts on it when it closes.
enum class CloseStatus { None = 0, HOME = 1, Theme = 2, RESTART = 3, CONTINUE = 4 };
