#pragma once

#include <QWidget>

#include <functional>

// Acting on a modal dialog that the code under test opens and runs itself:
// `acao` runs once, from the dialog's own event loop, on the first modal
// widget that opens other than `exceto` (polled every 10 ms for at most
// `ms`). Boxes go through Caixa in test mode and never count.
void aoAbrirModal(std::function<void(QWidget*)> acao, int ms = 10000, QWidget* exceto = nullptr);
