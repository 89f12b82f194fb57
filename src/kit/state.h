// Resetting a module's state by value: every module keeps its mutable objects in one
// struct (or a few) whose default member initialisers are the starting values.
#ifndef VANTOREL_STATE_H
#define VANTOREL_STATE_H

#include <new>

// Destroys the state and value-initialises it anew in place, so that what its members
// own is released and no temporary copy is built on the stack (some states hold
// hundreds of kilobytes).
template <class T>
void ResetState(T& state) {
  state.~T();
  new (&state) T();
}

#endif
