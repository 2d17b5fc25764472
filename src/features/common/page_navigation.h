#pragma once

// What a full page pushed over another on a PageStack does to get back: a back arrow in its app bar while it is
// above the bottom of the stack, and Escape while it is the top page.

class QKeyEvent;
class QWidget;

namespace tvl {

class AppBar;

// Pops `page` when it is the top pushed page of its stack; does nothing otherwise.
void popPage(QWidget* page);
// Escape on the top pushed page pops it; true when the key was taken.
bool popOnEscape(QWidget* page, QKeyEvent* event);
// From a show event of `page`: gives `bar` a back arrow that pops the page, once it shows above the bottom of a stack.
void showBackWhenPushed(QWidget* page, AppBar* bar);

}  // namespace tvl
