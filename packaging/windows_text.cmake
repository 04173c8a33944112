# Copies a UTF-8 text for Windows readers: CR LF line ends and a byte-order mark, so that
# every Notepad shows the Japanese and the English alike.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE "${OUT}" "${bom}${text}")
