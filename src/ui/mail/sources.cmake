# E-mail addresses and "mailto:" links (widgets: link cells of the grid).
list(APPEND ZANTO_UI_SOURCES ui/mail/EMailLinks.cpp)
