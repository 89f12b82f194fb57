// vantorel-mapgen --seed N [--png FILE] [--dump DIR]
int main() { return 0; }
