#pragma once
// Typed notes, search texts and codes of the stock windows drop the characters
// ! " % & ' , = ? @ [ \ ] ^ as they are typed.
class QLineEdit;
void SafeTyping(QLineEdit* edit);
