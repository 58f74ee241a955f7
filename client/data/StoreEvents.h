#pragma once
// The one way the stores tell the caller that a database did not open. The
// library's event engine installs a handler that raises the caller event
// (EVENT_CAT_DATABASE, EVENT_DATABASE_OPEN_FAILED) with the error text; until
// then the text goes to the standard error output.

#include <functional>

#include <QString>

using DatabaseOpenFailureHandler = std::function<void(const QString& errorText)>;

// Replaces the handler; an empty function restores the default. Thread-safe.
void SetDatabaseOpenFailureHandler(DatabaseOpenFailureHandler handler);

// Called by a store, on any thread, when its database cannot be opened.
void ReportDatabaseOpenFailure(const QString& errorText);
