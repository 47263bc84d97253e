// Some packages write a credit as a negative number in a credit field ("creditAmount -50.00", or
// "amnt -50.00" with type "C"): the sign repeats the side. Read as written, every credit would become a
// debit. A file whose credit fields are never positive writes its credits that way, so there a negative
// credit is a credit of its size; a file that also has positive credits keeps the minus as a reversal.

/** Watches the credit fields of one kind of record while a file is read, and mends them at the end. */
export class CreditSigns<T> {
  private positive = 0;
  private readonly targets: T[] = [];
  private readonly magnitudes: number[] = [];

  /** A credit field of `target` as written, in cents; absent and zero say nothing. */
  see(credit: number | undefined, target: T): void {
    if (credit === undefined || credit === 0) return;
    if (credit > 0) this.positive++;
    else {
      this.targets.push(target);
      this.magnitudes.push(-credit);
    }
  }

  /** Whether the credits were written negative; then `fix` gets each such target and the size of its credit. */
  apply(fix: (target: T, magnitude: number) => void): boolean {
    if (this.positive > 0 || this.targets.length === 0) return false;
    this.targets.forEach((t, i) => fix(t, this.magnitudes[i]));
    return true;
  }
}
