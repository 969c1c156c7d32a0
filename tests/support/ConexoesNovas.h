#pragma once

#include <functional>

struct sqlite3;

// While it lives, `aoAbrir` runs on every SQLite connection this process
// opens from then on, on the thread that opens it, as soon as it is open:
// the way a test reaches the connections the program makes for itself (a
// worker's copy, the fingerprint's). One at a time.
class ConexoesNovas {
public:
    explicit ConexoesNovas(std::function<void(sqlite3*)> aoAbrir);
    ~ConexoesNovas();
    ConexoesNovas(const ConexoesNovas&) = delete;
    ConexoesNovas& operator=(const ConexoesNovas&) = delete;
};
