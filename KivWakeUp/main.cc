// The wake-up helper; its cell re-query cycle is built with the telephony work.
int main() {
  return 0;
}
