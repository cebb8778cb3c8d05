#include "core/logging.h"

// Warnings and above are on by default; debug lines (skipped steps the station goes on without) are off.
Q_LOGGING_CATEGORY(lcDb, "parlowen.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "parlowen.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTicketing, "parlowen.ticketing", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPrint, "parlowen.print", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCounter, "parlowen.counter", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDisplay, "parlowen.display", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVoice, "parlowen.voice", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDesign, "parlowen.design", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMedia, "parlowen.media", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAdmin, "parlowen.admin", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReports, "parlowen.reports", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWeb, "parlowen.web", QtInfoMsg)
