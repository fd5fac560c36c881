// The shortcut program; starting "KivTools Tools" comes with the process launcher.
int main() {
  return 0;
}
